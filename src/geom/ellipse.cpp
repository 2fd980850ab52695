#include "geom/ellipse.hpp"
