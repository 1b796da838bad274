#pragma once
// Readers of the address words of an NC block. Each takes the line and a column held by the
// caller (just behind the address letter) and produces an integer or a double. They differ in how
// a number written without a decimal point is scaled and in whether they move the column.
//
// The number text of a word runs from the column up to, not including, the next letter, "(" or
// line feed. It is converted in the C locale straight from the line (blanks and one sign may lead;
// conversion stops at the first character that does not fit; an empty text gives 0), so a number
// text of any length is read without copying it anywhere.

#include <string_view>

#include "definitions/controller_file.h"

namespace kx {

// Values of g_decimalMode (copied from the controller's DECIMAL POINT at reset).
constexpr int DECIMAL_NO = DECIMAL_POINT_NO;
constexpr int DECIMAL_YES = DECIMAL_POINT_YES;
constexpr int DECIMAL_OTHER = DECIMAL_POINT_OTHER;
constexpr int DECIMAL_NORMAL = DECIMAL_POINT_NORMAL;

// End of the number text that starts at column: the next letter, "(" or line feed, or the end of
// the line.
int NumberTextEnd(std::string_view line, int column);

// Integer conversion of the text at the column; the column moves to the next letter, "(" or line
// feed behind the number, or to the end of the line when it already stands on one (the rest of
// that block is then not interpreted).
void ReadIntWord(int* column, std::string_view line, int* out);

// A coordinate in millimetres. Unless decimal mode is DECIMAL_NORMAL each word decides by its
// own text: with a point it is taken as written and the mode becomes 2, without one it is divided
// by the unit divisor and the mode becomes 1. The column moves behind the number text.
void ReadCoordinateWordWith(int* column, std::string_view line, int unitDivisor, int* decimalMode,
                            double* out);
// The same with the controller's UNIT and the interpreter's g_decimalMode.
void ReadCoordinateWord(int* column, std::string_view line, double* out);

// The number as written; the column moves behind the number text.
void ReadPlainNumber(int* column, std::string_view line, double* out);

// A scale factor or an angle: without a decimal point divided by the divisor. Column unchanged.
void ReadDividedWord(int* column, std::string_view line, int divisor, double* out);

// A time or a length: without a decimal point multiplied by 0.001. Column unchanged.
void ReadUnitWord(int* column, std::string_view line, double* out);

// As ReadUnitWord, except that under DECIMAL_NORMAL a number without a point is taken as written.
void ReadUnitWordDecimalModeWith(int* column, std::string_view line, int decimalMode, double* out);
void ReadUnitWordDecimalMode(int* column, std::string_view line, double* out);

// Moves one character on from position, then over blanks and tabs; the position reached when the
// character there is c, else -1.
int SkipBlanks(std::string_view line, int position, char c);

// The column stands on "(": it moves behind the next ")", or to the end of the line.
void SkipComment(int* column, std::string_view line);

// The number of least input increments in a length (rounded half away from zero).
int RoundToResolutionWith(double length, int unitDivisor);
int RoundToResolution(double length);

}  // namespace kx
