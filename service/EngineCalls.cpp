/*
 * Hands out one process-wide table of engine calls, built on first use.
 */
#include "service/EngineCalls.h"

namespace Vornel {

EngineCalls& Engine()
{
    static EngineCalls table;
    return table;
}

} // namespace Vornel
