#pragma once
// TrundLib: the maker's general library of text, number and date-text
// operations, the version tests and the two message boxes.
