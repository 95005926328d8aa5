#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

// A text made from a format string and its arguments, in the manner of the
// platform's format routine. A directive is
//     %[index:][-][width][.precision]type
// with type
//   s  a text; a precision cuts it to that many characters
//   d  a signed decimal integer; a precision is the least number of digits,
//      made up with leading zeros ("%2.2d" with 5 gives "05")
//   u  an unsigned decimal integer, likewise
//   x  an integer as upper-case hexadecimal digits, likewise ("%.4x" with
//      1033 gives "0409"); a negative 32-bit value shows its two's complement
// A width pads the result with blanks on the left, or on the right after "-".
// A width or precision above 4096 counts as 4096.
// "%%" gives one "%". "*" for width or precision takes it from the next
// argument. Arguments are used in order; "index:" moves to that argument.
// A directive without a matching argument or with an unknown type is copied
// as it stands.
QString Format(const QString &format, std::initializer_list<QVariant> args);
