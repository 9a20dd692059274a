#pragma once

#include <QString>

namespace tb {

// Who owns the grid's horizontal position: nobody (idle), an interactive gesture (dragging),
// or the running page transition with the given id (settling).
struct PageTransitionState {
    enum class Kind { idle, dragging, settling };
    Kind kind = Kind::idle;
    int transitionId = 0;  // meaningful while settling

    [[nodiscard]] static PageTransitionState idle() { return {}; }
    [[nodiscard]] static PageTransitionState dragging() { return {Kind::dragging, 0}; }
    [[nodiscard]] static PageTransitionState settling(int id) { return {Kind::settling, id}; }

    [[nodiscard]] bool isIdle() const { return kind == Kind::idle; }
    [[nodiscard]] bool isDragging() const { return kind == Kind::dragging; }
    [[nodiscard]] bool isSettling() const { return kind == Kind::settling; }
    [[nodiscard]] bool isSettling(int id) const { return kind == Kind::settling && transitionId == id; }

    [[nodiscard]] QString name() const {
        switch (kind) {
            case Kind::idle:
                return QStringLiteral("idle");
            case Kind::dragging:
                return QStringLiteral("dragging");
            case Kind::settling:
                return QStringLiteral("settling");
        }
        return {};
    }
    friend bool operator==(const PageTransitionState&, const PageTransitionState&) = default;
};

}  // namespace tb
