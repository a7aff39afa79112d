#pragma once
// The program's header unit: one include for the shared utilities.
#include "MakerCall.h"
#include "TrundLib.h"
#include "Utilities.h"
#include "DateUnit.h"
#include "Splash.h"
#include "ServerSetup.h"
#include "SharedKeys.h"
