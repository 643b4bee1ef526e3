#include "DisplayTextQml.h"

#include "moc_DisplayTextQml.cpp"
