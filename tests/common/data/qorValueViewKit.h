// Values as a field's View() gives them, built in place for the tests of value comparison and
// literals.
#pragma once

#include "qorQueryData.h"

#include <cstdint>
#include <string_view>

namespace qor::testkit {

inline TQORValueView Null() { return {}; }
inline TQORValueView Exact(std::int64_t aInt, int aScale) {
    TQORValueView v;
    v.Kind = vkInteger;
    v.Int = aInt;
    v.Scale = aScale;
    return v;
}
inline TQORValueView Floating(TQORValueKind aKind, double aValue) {
    TQORValueView v;
    v.Kind = aKind;
    v.Dbl = aValue;
    return v;
}
inline TQORValueView Text(std::string_view aText, TQORValueKind aKind = vkText) {
    TQORValueView v;
    v.Kind = aKind;
    v.Text = aText;
    return v;
}
inline TQORValueView When(TQORValueKind aKind, TQORDate aDate, TQORTime aTime = {}) {
    TQORValueView v;
    v.Kind = aKind;
    v.TimeStamp = {aDate, aTime};
    return v;
}
inline TQORValueView Flag(bool aValue) {
    TQORValueView v;
    v.Kind = vkBoolean;
    v.Bool = aValue;
    return v;
}

}  // namespace qor::testkit
