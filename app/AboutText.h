#pragma once
// Help > About Pelmora: the version, the licence, and the libraries the program runs on with the versions
// it found at run time.
#include <QString>

QString aboutText(); // rich text
