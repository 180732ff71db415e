#include "setup/runoptions.h"

