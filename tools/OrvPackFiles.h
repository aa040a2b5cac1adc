#ifndef ORV_PACK_FILES_H_INCLUDED
#define ORV_PACK_FILES_H_INCLUDED

#include <string>

//! The largest file a document entry or the project script may hold. Entry lengths are 32-bit,
//! and the reader refuses strings above 100 MiB; staying below both keeps every entry readable.
const std::size_t ORV_PACK_FILE_LIMIT = 104857600;

//! Reads a whole regular file; false with the reason ("cannot be opened: ...") in reason.
bool readOrvPackFile(const std::string& file, std::string& bytes, std::string& reason);

#endif
