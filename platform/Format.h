#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

// Fills a format string with arguments, in order, in the manner of printf:
//   %s      a text
//   %d      a decimal integer;  %2.2d  at least two digits, leading zeros
//   %x      an integer in UPPER-case hexadecimal;  %.4x  at least four digits
//   %u      an unsigned decimal integer
//   %%      a percent sign
// A width pads with blanks on the left ("-" pads on the right); a precision
// gives an integer's least number of digits, or a text's greatest length. A
// directive without an argument, or of an unknown kind, is copied as it stands.
QString Format(const QString &format, std::initializer_list<QVariant> args);
