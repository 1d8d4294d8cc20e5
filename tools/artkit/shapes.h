// artkit: shapes as signed distance functions (negative inside, in pixels),
// turned into antialiased masks.
#pragma once

#include <functional>
#include <vector>

#include "image.h"

namespace art {

struct Vec2 {
    float x = 0, y = 0;
};

using Sdf = std::function<float(float x, float y)>;

// Coverage of the shape at every pixel centre of a width x height mask.
Mask Rasterize(const Sdf& shape, int width, int height);
// The same with a supersampled inside test (for shapes whose distance is rough).
Mask RasterizeFine(const Sdf& shape, int width, int height, int supersample = 4);

// Primitives, in pixel coordinates.
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Circle(float cx, float cy, float radius);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf Segment(float ax, float ay, float bx, float by, float halfWidth);
Sdf Polygon(std::vector<Vec2> points);
// A star of n points (outer and inner radius), first point straight up, turned by angle.
Sdf Star(float cx, float cy, int points, float outer, float inner, float angle = 0.0f);
// An arc of a ring: centre, radius, half thickness, from angle a0 to a1 (radians,
// 0 to the right, growing clockwise on screen).
Sdf Arc(float cx, float cy, float radius, float halfWidth, float a0, float a1);

// Card suits in a unit box: (cx, cy) centre, size the full height in pixels.
Sdf Heart(float cx, float cy, float size);
Sdf Spade(float cx, float cy, float size);
Sdf Club(float cx, float cy, float size);
Sdf Diamond(float cx, float cy, float size);
// suit 0 spade, 1 club, 2 heart, 3 diamond.
Sdf Suit(int suit, float cx, float cy, float size);

// Combinations.
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Outline(Sdf a, float halfWidth);  // a band round the edge
Sdf Grow(Sdf a, float by);            // positive grows, negative shrinks
Sdf Rotate(Sdf a, float cx, float cy, float angle);

}  // namespace art
