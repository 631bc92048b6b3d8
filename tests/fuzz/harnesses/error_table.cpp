// Fuzz harness: the error table ("Vesk.Err"), looked up for messages of
// every kind with numbers inside and outside any table, as the message
// window does.
#include "FuzzSupport.h"

#include "foundation/Messages.h"

#include <climits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString table = fuzz::WriteInput("Vesk.Err", data, size);
    try {
        for (int number : {1, 2, 7, 42, 99, 100, 1000, 0, -1, INT_MAX, INT_MIN})
            for (int kind = 0; kind <= 5; ++kind)
                NotifierMemoLines(kind, QStringLiteral("A message"), number, table);
    }
    FUZZ_REFUSED
    return 0;
}
