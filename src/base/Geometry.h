/*
 * Value types for points, sizes, rectangles, edge insets and affine transforms, with the
 * arithmetic that layout and hit-testing use. All are plain aggregates compared member by member
 * with exact floating-point equality.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace tb {

// Plain geometry in points, y growing downwards (top-left origin), like the views.

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

[[nodiscard]] inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
// Euclidean distance; hypot avoids overflow when squaring large differences.
[[nodiscard]] inline double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    [[nodiscard]] static Rect make(double x, double y, double width, double height) {
        return {{x, y}, {width, height}};
    }

    [[nodiscard]] double minX() const { return origin.x; }
    [[nodiscard]] double minY() const { return origin.y; }
    [[nodiscard]] double maxX() const { return origin.x + size.width; }
    [[nodiscard]] double maxY() const { return origin.y + size.height; }
    [[nodiscard]] double midX() const { return origin.x + size.width / 2; }
    [[nodiscard]] double midY() const { return origin.y + size.height / 2; }
    [[nodiscard]] Point center() const { return {midX(), midY()}; }
    // A zero or negative side counts as empty, which intersects relies on.
    [[nodiscard]] bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open on the far edges, so neighbouring rectangles never both contain a point.
    [[nodiscard]] bool contains(Point p) const {
        // A rect at x 0 with width 10 holds x 0 but not x 10, which belongs to the neighbour
        // starting at 10.
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    [[nodiscard]] bool intersects(const Rect& other) const {
        // Empty rectangles intersect nothing, and shared edges do not count: spans 0–10 and 10–20
        // do not intersect.
        return !isEmpty() && !other.isEmpty() && minX() < other.maxX() && other.minX() < maxX() &&
               minY() < other.maxY() && other.minY() < maxY();
    }
    // Each side moves in by the inset, so width falls by 2·dx; an inset beyond half a side leaves
    // a negative size, which isEmpty reports and contains never matches.
    [[nodiscard]] Rect insetBy(double dx, double dy) const {
        return make(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    [[nodiscard]] Rect offsetBy(double dx, double dy) const { return make(origin.x + dx, origin.y + dy, size.width, size.height); }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Edge insets of a container, in points.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// An affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Transform {
    // The default members are the identity transform that isIdentity compares against.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] static Transform identity() { return {}; }
    [[nodiscard]] static Transform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    [[nodiscard]] static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // scale(2, 3) maps (1, 1) to (2, 3); tx and ty are added after the linear part.
    [[nodiscard]] Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This transform followed by `then`.
    [[nodiscard]] Transform concatenated(const Transform& then) const {
        // apply of the result equals then.apply(apply(p)): translation(5, 0) followed by scale(2,
        // 2) gives a = d = 2, tx = 10, moving (0, 0) to (10, 0).
        return {a * then.a + b * then.c,          a * then.b + b * then.d,
                c * then.a + d * then.c,          c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx, tx * then.b + ty * then.d + then.ty};
    }
    // An exact comparison, so a product that only rounds near the identity is not reported as one.
    [[nodiscard]] bool isIdentity() const { return *this == Transform{}; }
    friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace tb
