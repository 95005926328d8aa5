#include "Foreground.h"
