#pragma once

// The allocator keeps the buffers of a store write for the next one. A store write builds
// the session memory and the file in buffers of a few megabytes; left to glibc's defaults,
// buffers that size are mapped fresh and unmapped at every write (or the heap is trimmed
// right after), so each write pays a page fault for every page it touches, which costs
// several times the encoding itself. Buffers below 16 MiB come from the heap, and up to
// 16 MiB of free memory at its top stays for reuse; the retained memory is bounded by that.
void keepStoreBuffersForReuse();
