#include "KwIniCore.h"
