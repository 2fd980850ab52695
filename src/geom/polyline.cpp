#include "geom/polyline.hpp"
