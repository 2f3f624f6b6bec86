#include "IntegerRule.h"
