/*
 * Defines the single process-wide folder settings; SetApiConfig overwrites both fields at once and
 * never fails.
 */
#include "providers/morvane/ApiConfig.h"

ApiConfig apiConfig;

int SetApiConfig(const ApiConfig& config)
{
    apiConfig = config;
    return 0;
}
