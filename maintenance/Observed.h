#pragma once

// Stores `value` in `field` and emits `signal` of `object`, only when the
// value differs: observers of the models hear of real changes only.
template<typename Object, typename T, typename Signal>
bool assignAndNotify(Object *object, T &field, const T &value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    emit(object->*signal)();
    return true;
}
