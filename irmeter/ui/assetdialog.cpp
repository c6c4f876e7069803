/*
 * Shows a form dialog for the tested asset: free text lines, number lines whose C-locale
 * validators limit them to a range, and two combo boxes filled from fixed lists with each enum's
 * integer as item data. setAsset writes an AssetInfo into the widgets and asset() reads one back,
 * trimming the text and turning empty or out-of-range numbers into no value. The constructor fills
 * the form from the initial asset before it connects the ID box, so that first fill starts no
 * lookup. After that, each change of the ID text is looked up in the store, and a known ID refills
 * the form.
 */
#include "assetdialog.h"

#include "assetstore.h"
#include "reporttexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

namespace {

// Closed range a number field accepts, in that field's unit.
struct NumberField
{
    double bottom;
    double top;
};

constexpr NumberField Temperature{-60.0, 250.0};
constexpr NumberField Humidity{0.0, 100.0};
constexpr NumberField Kilovolts{0.0, 1000.0};
constexpr NumberField Megohms{0.0, 1e9};

// Three decimals at most; the C locale fixes '.' as the decimal point whatever the default locale
// is, so setNumber and numberOf agree with the validator. The validator is parented to the edit
// and is deleted with it.
QLineEdit *numberEdit(QWidget *parent, NumberField range)
{
    auto *edit = new QLineEdit(parent);
    auto *validator = new QDoubleValidator(range.bottom, range.top, 3, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    return edit;
}

// Empty text fails the conversion, so an empty field is "not given". hasAcceptableInput also
// refuses text the validator would only call intermediate, for example 300 in a temperature field
// whose top is 250, because setText bypasses the validator.
std::optional<double> numberOf(const QLineEdit *edit)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    if (!ok || !edit->hasAcceptableInput())
        return std::nullopt;
    return v;
}

// The 'g' format with 10 significant digits keeps the largest value whole, for example 1e9 megohms
// becomes "1000000000", which numberOf reads back unchanged.
void setNumber(QLineEdit *edit, const std::optional<double> &v)
{
    edit->setText(v ? QLocale::c().toString(*v, 'g', 10) : QString());
}

// Item order of the type box; each item's data is the enum's integer, which asset() turns back
// into the enum.
constexpr AssetInfo::Type Types[] = {
    AssetInfo::Type::WindingAfter1970, AssetInfo::Type::WindingBefore1970,
    AssetInfo::Type::RandomWound,      AssetInfo::Type::Cable,
    AssetInfo::Type::Transformer,      AssetInfo::Type::Other,
};
constexpr AssetInfo::ThermalClass Classes[] = {
    AssetInfo::ThermalClass::None, AssetInfo::ThermalClass::A, AssetInfo::ThermalClass::B,
    AssetInfo::ThermalClass::F,    AssetInfo::ThermalClass::H,
};

} // namespace

AssetDialog::AssetDialog(const AssetStore &store, const AssetInfo &initial, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("AssetDialog"));
    setWindowTitle(tr("Asset"));
    auto *form = new QFormLayout(this);

    m_id = new QComboBox(this);
    m_id->setObjectName(QStringLiteral("assetId"));
    m_id->setEditable(true);
    m_id->addItems(store.ids());
    // Editable, but a typed ID is never added to the list; the list holds only the IDs the store
    // had when the dialog opened.
    m_id->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(tr("Asset ID"), m_id);

    // Both helpers create the widget, set the object name used to find it, and add a labelled row,
    // so the rows appear in call order.
    const auto line = [this, form](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
        return edit;
    };
    const auto number = [this, form](const char *name, const QString &label, NumberField range) {
        QLineEdit *edit = numberEdit(this, range);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
        return edit;
    };
    m_description = line("description", tr("Description"));
    m_location = line("location", tr("Location"));
    m_operator = line("operator", tr("Operator"));
    m_ambient = number("ambientTemperature", tr("Ambient temperature (°C)"), Temperature);
    m_humidity = number("humidity", tr("Humidity (%)"), Humidity);
    m_winding = number("windingTemperature", tr("Winding temperature (°C)"), Temperature);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("assetType"));
    for (AssetInfo::Type t : Types)
        m_type->addItem(ReportTexts::assetType(t), int(t));
    form->addRow(tr("Asset type"), m_type);
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("thermalClass"));
    for (AssetInfo::ThermalClass c : Classes)
        m_class->addItem(ReportTexts::thermalClass(c), int(c));
    form->addRow(tr("Thermal class"), m_class);
    m_kilovolts = number("ratedKilovolts", tr("Rated voltage (kV)"), Kilovolts);
    m_minimum = number("minimumMegohms", tr("Minimum resistance (MΩ)"), Megohms);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    // Filled before the ID signal is connected, so setting the initial ID does not replace the
    // initial fields with stored ones.
    setAsset(initial);
    connect(m_id, &QComboBox::currentTextChanged, this, &AssetDialog::idChanged);
}

void AssetDialog::idChanged(const QString &id)
{
    // An unknown ID leaves the fields as they are. The blocker keeps setAsset's setCurrentText on
    // the ID box from calling this method again.
    if (const std::optional<AssetInfo> known = m_store.find(id.trimmed())) {
        const QSignalBlocker block(m_id);
        setAsset(*known);
    }
}

void AssetDialog::setAsset(const AssetInfo &a)
{
    m_id->setCurrentText(a.id);
    m_description->setText(a.description);
    m_location->setText(a.location);
    m_operator->setText(a.operatorName);
    setNumber(m_ambient, a.ambientTemperature);
    setNumber(m_humidity, a.humidity);
    setNumber(m_winding, a.windingTemperature);
    // findData gives -1 for a value missing from the list, and std::max turns that into the first
    // item.
    m_type->setCurrentIndex(std::max(0, m_type->findData(int(a.type))));
    m_class->setCurrentIndex(std::max(0, m_class->findData(int(a.thermalClass))));
    setNumber(m_kilovolts, a.ratedKilovolts);
    setNumber(m_minimum, a.minimumMegohms);
}

AssetInfo AssetDialog::asset() const
{
    AssetInfo a;
    a.id = m_id->currentText().trimmed();
    a.description = m_description->text().trimmed();
    a.location = m_location->text().trimmed();
    a.operatorName = m_operator->text().trimmed();
    // Each number is read through numberOf, so an empty or refused field gives no value rather
    // than zero.
    a.ambientTemperature = numberOf(m_ambient);
    a.humidity = numberOf(m_humidity);
    a.windingTemperature = numberOf(m_winding);
    a.type = AssetInfo::Type(m_type->currentData().toInt());
    a.thermalClass = AssetInfo::ThermalClass(m_class->currentData().toInt());
    a.ratedKilovolts = numberOf(m_kilovolts);
    a.minimumMegohms = numberOf(m_minimum);
    return a;
}
