/* Encoding of the host's texts for printing. */
#ifndef H33_SIM_TEXT_ENCODING_H
#define H33_SIM_TEXT_ENCODING_H

#include "cp1251.h"

#endif
