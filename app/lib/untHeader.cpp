#include "untHeader.h"
