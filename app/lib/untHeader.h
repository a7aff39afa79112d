#pragma once
// The program's header unit: one include for the shared utilities.
