#ifndef SPIDERMONKEY_PROCESS_H_INCLUDED
#define SPIDERMONKEY_PROCESS_H_INCLUDED

//! SpiderMonkey is initialised once per process and cannot be initialised again after it was shut
//! down, while several script engines may come and go in one run. A thread can hold only one
//! context at a time. Each engine holds one use of the library for its context.

//! Initialises SpiderMonkey on the first use and reserves this thread's context; false when the
//! library cannot be initialised or this thread already holds a context.
bool acquireSpidermonkeyContext();
//! Ends this thread's use. The library stays initialised for later engines and is shut down at
//! process exit when no context is left.
void releaseSpidermonkeyContext();

#endif
