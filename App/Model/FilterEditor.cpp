/*
 * Edits the model's search filters through pickers, date rows and duration fields. Edits go one
 * way: a control calls change(), which hands the model a complete new filter set. Display goes the
 * other way: recompute() reads the model and pushes items and values into the controls, so they
 * show what the model holds and not what was typed. Before a model is set, reads see an empty
 * filter set and writes do nothing.
 */
#include "App/Model/FilterEditor.h"


#include <algorithm>

namespace quorv {

namespace {

// Has static lifetime because filters() returns a reference to it, and also serves as the measure
// of "nothing set".
const SearchFilters kNoFilters;

bool sameItems(const std::vector<FilterPicker::Item>& a, const std::vector<FilterPicker::Item>& b)
{
    // The form with both end iterators also reports lists of different length as unequal, without
    // reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.text == y.text && x.value == y.value;
    });
}

void setItemsWhenChanged(FilterPicker& picker, std::vector<FilterPicker::Item> items)
{
    if (!sameItems(picker.items(), items))
        picker.setItems(std::move(items));
}

std::vector<FilterPicker::Item> fixedItems(std::initializer_list<std::pair<const char*, QVariant>> items)
{
    // The first item has an invalid QVariant as its value, standing for an unset field.
    std::vector<FilterPicker::Item> result{{FilterEditor::tr("Any"), {}}};
    for (const auto& [text, value] : items)
        result.push_back({FilterEditor::tr(text), value});
    return result;
}

} // namespace

FilterEditor::FilterEditor(QObject* parent)
    : ModelObserver({&AppModel::filtersChanged, &AppModel::snapshotChanged, &AppModel::collectionsChanged}, parent),
      source_(new FilterPicker(tr("Source"), "rootID", *this)),
      collection_(new FilterPicker(tr("Collection"), "collectionID", *this)),
      codec_(new FilterPicker(tr("Codec"), "codec", *this)),
      from_(new FilterDateRow(tr("From"), &SearchFilters::dateFrom, false, *this)),
      through_(new FilterDateRow(tr("Through"), &SearchFilters::dateTo, true, *this))
{
    auto* fileType = new FilterPicker(tr("File type"), "fileType", *this);
    auto* orientation = new FilterPicker(tr("Orientation"), "orientation", *this);
    auto* resolution = new FilterPicker(tr("Resolution"), "minimumLongEdge", *this);
    auto* status = new FilterPicker(tr("Status"), "status", *this);
    // This order is the one pickers() promises. The four pickers without a member of their own get
    // their items once, below, and are reached only through this list afterwards.
    pickers_ = {source_, collection_, codec_, fileType, orientation, resolution, status};

    // These three start with just their "all" or "any" entry, until recompute() has a model to
    // read from.
    source_->setItems({{tr("All sources"), {}}});
    collection_->setItems({{tr("All collections"), {}}});
    codec_->setItems(fixedItems({}));
    fileType->setItems(fixedItems({{"MOV", QStringLiteral("mov")}, {"MP4", QStringLiteral("mp4")},
                                   {"M4V", QStringLiteral("m4v")}}));
    orientation->setItems(fixedItems({{"Portrait", QStringLiteral("portrait")},
                                      {"Landscape", QStringLiteral("landscape")},
                                      {"Square", QStringLiteral("square")}}));
    // The number is the smallest allowed long edge, so "Full HD or larger" stores 1920. It is a
    // qint64 here, while the other fixed lists store strings.
    resolution->setItems(fixedItems({{"HD or larger", qint64(1280)},
                                     {"Full HD or larger", qint64(1920)},
                                     {"4K or larger", qint64(3840)}}));
    status->setItems(fixedItems({{"Ready", QStringLiteral("ready")},
                                 {"Preparing", QStringLiteral("pending")},
                                 {"Processing", QStringLiteral("running")},
                                 {"Failed", QStringLiteral("failed")},
                                 {"Unavailable", QStringLiteral("missing")}}));

    // The decimals can change their text on their own account, so their signals are passed on
    // besides those sent by showFilters().
    connect(&minimum_, &LocaleDecimal::textChanged, this, &FilterEditor::minimumTextChanged);
    connect(&maximum_, &LocaleDecimal::textChanged, this, &FilterEditor::maximumTextChanged);
}

const SearchFilters& FilterEditor::filters() const
{
    return model() ? model()->filters() : kNoFilters;
}

void FilterEditor::change(const std::function<void(SearchFilters&)>& edit)
{
    if (AppModel* model = this->model()) {
        // Edits a copy, so the model receives one finished value and the fields that the edit
        // leaves alone keep their current setting.
        SearchFilters filters = model->filters();
        edit(filters);
        model->setFilters(std::move(filters));
    }
}

QString FilterEditor::buttonTitle() const
{
    return filters() == kNoFilters ? tr("Filters") : tr("Filters · active");
}

QString FilterEditor::minimumText() const
{
    // The decimal holds 0 for an unset bound, so the filter decides: unset gives an empty field,
    // while a bound of 0 shows as a number.
    return filters().minimumDuration ? minimum_.text() : QString();
}

QString FilterEditor::maximumText() const
{
    return filters().maximumDuration ? maximum_.text() : QString();
}

bool FilterEditor::durationInverted() const
{
    const SearchFilters& current = filters();
    // A minimum of 60 with a maximum of 30 is inverted; 30 with 30 is not.
    return current.minimumDuration && current.maximumDuration && *current.minimumDuration > *current.maximumDuration;
}

bool FilterEditor::favoritesOnly() const
{
    // Comparing the optional with true makes both unset and a stored false read as off.
    return filters().favoritesOnly == true;
}

void FilterEditor::commitMinimum(const QString& typed)
{
    commitDuration(&SearchFilters::minimumDuration, minimum_, typed);
}

void FilterEditor::commitMaximum(const QString& typed)
{
    commitDuration(&SearchFilters::maximumDuration, maximum_, typed);
}

void FilterEditor::commitDuration(Bound bound, LocaleDecimal& decimal, const QString& typed)
{
    // Text of spaces only counts as empty and unsets the bound. This is tested before commit(),
    // whose false result for text it does not accept leaves the filters untouched.
    if (typed.trimmed().isEmpty())
        change([bound](SearchFilters& filters) { filters.*bound = std::nullopt; });
    else if (decimal.commit(typed))
        change([bound, value = decimal.value()](SearchFilters& filters) { filters.*bound = value; });
}

void FilterEditor::setFavoritesOnly(bool on)
{
    // Off is stored as unset because a stored false would differ from the empty filter set and
    // keep the button title "active".
    change([on](SearchFilters& filters) { filters.favoritesOnly = on ? std::optional(true) : std::nullopt; });
}

void FilterEditor::reset()
{
    if (AppModel* model = this->model())
        model->setFilters(SearchFilters{});
}

void FilterEditor::recompute()
{
    if (!model())
        return;
    // Items go first, so that a picker already has the entry for a source, codec or collection
    // when showFilters() shows the current value.
    showSnapshot();
    showCollections();
    showFilters();
}

void FilterEditor::showSnapshot()
{
    const AppliedSnapshot& applied = model()->snapshot();
    // Changes to filters or collections also lead here, so the generation check saves rebuilding
    // both lists for a snapshot already shown. An unset shownGeneration_ equals no generation, so
    // the first snapshot gets through.
    if (shownGeneration_ == applied.generation())
        return;
    shownGeneration_ = applied.generation();
    const LibrarySnapshot& snapshot = applied.snapshot();

    std::vector<FilterPicker::Item> sources{{tr("All sources"), {}}};
    // The name is what is displayed and the id is what is filtered by, so two sources of the same
    // name stay distinct.
    for (const LibraryRoot& root : snapshot.roots)
        sources.push_back({QString::fromStdString(root.name), QString::fromStdString(root.id)});
    setItemsWhenChanged(*source_, std::move(sources));

    std::vector<FilterPicker::Item> codecs{{tr("Any"), {}}};
    for (const std::string& name : applied.codecs())
        codecs.push_back({QString::fromStdString(name), QString::fromStdString(name)});
    setItemsWhenChanged(*codec_, std::move(codecs));
}

void FilterEditor::showCollections()
{
    // Built anew each time, as there is no generation to compare here; setItemsWhenChanged()
    // leaves the picker alone when nothing differs.
    std::vector<FilterPicker::Item> collections{{tr("All collections"), {}}};
    for (const LibraryCollection& collection : model()->collections())
        collections.push_back({QString::fromStdString(collection.name), QString::fromStdString(collection.id)});
    setItemsWhenChanged(*collection_, std::move(collections));
}

void FilterEditor::showFilters()
{
    const SearchFilters& current = filters();
    for (FilterPicker* picker : pickers_)
        picker->show(current);
    from_->show(current);
    through_->show(current);
    // Both decimals are set before the signals below, whose listeners read the texts back.
    minimum_.setValue(current.minimumDuration.value_or(0));
    maximum_.setValue(current.maximumDuration.value_or(0));
    emit filtersChanged();
    // Sent even when the decimal's value is the same: going from unset to a bound of 0 leaves it
    // at 0, yet the text changes from empty to a number.
    emit minimumTextChanged();
    emit maximumTextChanged();
}

} // namespace quorv
