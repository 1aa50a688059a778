// The direct looks reader against Qt's document and the strict getters: the same bytes, read
// as a stored look list and as a looks file, must be taken or refused alike and give the very
// same values (doubles bit for bit, texts unit for unit).

#include "DocumentDecode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!DocumentDecode::identical(JsonReader::lookList(bytes), DocumentDecode::lookList(bytes))) std::abort();
    if (!DocumentDecode::identical(JsonReader::looksFile(bytes), DocumentDecode::looksFile(bytes))) std::abort();
    return 0;
}
