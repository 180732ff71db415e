#include "setup/runoptions.h"

std::string g_instrumentId;
std::int32_t g_firmwareVersion = 0;
