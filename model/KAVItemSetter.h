#pragma once

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVector>

#include <functional>
#include <type_traits>

class KAVInfo;

// How the editor stores one field of the current content item: the forms the property
// panels' setters share (plain store, compare first, fit the area to the new content and
// undo what does not fit, ...). It knows nothing of the user interface: the editing
// object hands it the item and the steps around a change (fit, clamp, refresh, the
// change signals) and reads and writes through the rows of its table.
class KAVItemSetter
{
public:
    // Which signals put the previous state back on the screen after an undone change.
    enum class Reannounce { Item, Area };
    // When a fit-guarded row runs its fit check; otherwise the value is stored and the
    // preview refreshed.
    enum class GuardWhen { Always, ClockAreas, DateItems };

    struct Form
    {
        bool fit = false;           // fit-guarded
        bool signal = true;         // emit the change signal (without it, a change of the
                                    // value is still announced, last, so bound panels follow)
        bool refresh = true;        // refresh the preview
        bool ifChanged = false;     // an equal value does nothing
        bool needsItem = false;     // nothing at all without a current item
        bool signalLast = false;    // plain: the signal after the refresh
        bool wholeItem = false;     // fit: undo by the item's whole text form
        bool timerOrder = false;    // fit: signal, refresh, clamp, minimum size
        GuardWhen when = GuardWhen::Always;
        Reannounce reannounce = Reannounce::Item;

        static Form plain() { return Form(); }
        static Form storeOnly() { return plain().noSignal().noRefresh(); }
        static Form guarded(Reannounce r)
        {
            Form f;
            f.fit = true;
            f.reannounce = r;
            return f;
        }
        Form noSignal() const { Form f = *this; f.signal = false; return f; }
        Form noRefresh() const { Form f = *this; f.refresh = false; return f; }
        Form changed() const { Form f = *this; f.ifChanged = true; return f; }
        Form item() const { Form f = *this; f.needsItem = true; return f; }
        Form thenSignal() const { Form f = *this; f.signalLast = true; return f; }
        Form whole() const { Form f = *this; f.wholeItem = true; return f; }
        Form timer() const { Form f = *this; f.timerOrder = true; return f; }
        Form onlyIn(GuardWhen w) const { Form f = *this; f.when = w; return f; }
    };

    // Reads and writes one field. set answers false when the item refuses the value
    // (nothing stored). keep and putBack save and restore the state a fit-guarded
    // change may have to undo; without them get and set are used. accepts, when given,
    // lets values that name nothing (an index past a list) change nothing at all.
    struct Accessor
    {
        std::function<QVariant(const KAVInfo *)> get;
        std::function<bool(KAVInfo *, const QVariant &)> set;
        std::function<QVariant(const KAVInfo *)> keep;
        std::function<void(KAVInfo *, const QVariant &)> putBack;
        std::function<bool(const QVariant &)> accepts;
    };

    struct Row
    {
        QByteArray property;  // the property's name; its change signal is named after it
        QVariant noItem;      // what the getter gives without a current item
        Accessor access;
        Form form;
    };

    // The steps around a change, given by the editing object.
    struct Steps
    {
        std::function<bool()> fit;              // sizes the area to the item; false: too big
        std::function<void()> clamp;            // keeps the area inside the screen
        std::function<void()> minimumChanged;   // the area's minimum width, then height
        std::function<void()> refresh;          // redraws the preview of the item
        std::function<void()> outOfArea;        // tells the operator it does not fit
        std::function<void()> reannounceItem;   // the item's signals, with the preview
        std::function<void()> reannounceArea;   // the area's signals, with the preview
        std::function<void(const QByteArray &property)> notify; // the change signal
        std::function<bool()> inClockArea;      // the current area lays its content out
    };

    enum class Outcome {
        Ignored,   // no item, an equal value, or a value that names nothing
        Refused,   // the item kept its value; the change signal showed it again
        Undone,    // it did not fit; the previous state is back
        Stored
    };

    KAVItemSetter(QVector<Row> rows, Steps steps);

    const Row *row(const QByteArray &property) const;
    const QVector<Row> &rows() const { return m_rows; }

    // The row's value for the item, or its No-item value.
    QVariant get(const QByteArray &property, const KAVInfo *item) const;
    Outcome set(const QByteArray &property, KAVInfo *item, const QVariant &value) const;
    Outcome set(const Row &row, KAVInfo *item, const QVariant &value) const;

    // A text the item's fields cannot hold as it stands (it holds a field separator).
    static bool refusedText(const QVariant &value);

    // An accessor made from a KAVInfo getter and setter (void, or bool for setters that
    // can refuse).
    template <typename G, typename S>
    static Accessor field(G getter, S setter)
    {
        Accessor a;
        a.get = [getter](const KAVInfo *item) { return QVariant::fromValue((item->*getter)()); };
        a.set = [setter](KAVInfo *item, const QVariant &v) {
            using Arg = std::decay_t<typename ArgOf<S>::type>;
            if constexpr (std::is_same_v<typename ArgOf<S>::result, bool>)
                return (item->*setter)(v.value<Arg>());
            else {
                (item->*setter)(v.value<Arg>());
                return true;
            }
        };
        return a;
    }

private:
    template <typename S> struct ArgOf;
    template <typename R, typename C, typename A> struct ArgOf<R (C::*)(A)>
    {
        using type = A;
        using result = R;
    };

    Outcome fitGuarded(const Row &row, KAVInfo *item, const QVariant &value) const;
    void announceChange(const Row &row, KAVInfo *item, const QVariant &before) const;
    void notify(const Row &row) const;
    void call(const std::function<void()> &step) const;

    QVector<Row> m_rows;
    QHash<QByteArray, int> m_index;
    Steps m_steps;
};
