#include "AlarmSetting.h"
