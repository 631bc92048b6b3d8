/*
 * Keeps the process-wide pointer to the current status sink, null until one is set.
 */
#include "platform/Status.h"

namespace plat {
namespace {
StatusSink* g_sink = nullptr;
}
void SetStatusSink(StatusSink* sink) { g_sink = sink; }
StatusSink* CurrentStatusSink() { return g_sink; }
} // namespace plat
