// The column and item handlers of the compiler's two passes. Each handler
// file provides a registration function; they are all registered once,
// before the first compile.
#include "compiler/CompLog.h"

#include <mutex>

void RegisterBarAndSymbolHandlers();
void RegisterCurveHandlers();
void RegisterLithologyHandlers();
void RegisterHeaderHandlers();

void RegisterBuiltInHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // One line per handler file, e.g. RegisterCurveHandlers();
        RegisterBarAndSymbolHandlers();
        RegisterCurveHandlers();
        RegisterLithologyHandlers();
        RegisterHeaderHandlers();
    });
}
