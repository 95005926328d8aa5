#include "AlarmForm.h"
