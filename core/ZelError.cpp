#include "core/ZelError.h"
