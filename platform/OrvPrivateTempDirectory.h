#ifndef ORV_PRIVATE_TEMP_DIRECTORY_H_INCLUDED
#define ORV_PRIVATE_TEMP_DIRECTORY_H_INCLUDED

#include <irrString.h>

//! The process's own temporary directory (mode 0700, under $XDG_RUNTIME_DIR or /tmp), made on
//! first use and removed with what it holds when the process exits. Ends with "/"; empty when it
//! cannot be made.
irr::core::stringc getOrvPrivateTempDirectory();

#endif
