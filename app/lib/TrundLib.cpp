#include "TrundLib.h"
