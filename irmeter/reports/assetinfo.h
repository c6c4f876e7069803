#ifndef ASSETINFO_H
#define ASSETINFO_H

#include <QString>

#include <optional>

// What the user tells about the tested equipment. The asset type decides
// which minimum resistance applies; the thermal class decides the minimum
// polarization index. Temperatures in degrees Celsius, humidity in percent.
struct AssetInfo
{
    enum class Type {
        Other = 0,
        // Rotating machine windings, grouped as the minimum resistance rules
        // group them.
        WindingBefore1970, // windings made before about 1970, field windings
        WindingAfter1970,  // DC armatures and AC windings after about 1970, form-wound coils
        RandomWound,       // random-wound coils, form-wound coils rated below 1 kV
        Cable,
        Transformer,
    };
    enum class ThermalClass { None = 0, A, B, F, H };

    QString id;
    QString description;
    QString location;
    QString operatorName;
    std::optional<double> ambientTemperature;
    std::optional<double> humidity;
    std::optional<double> windingTemperature;
    Type type = Type::Other;
    ThermalClass thermalClass = ThermalClass::None;
    // Rated voltage in kV, for the kV + 1 megohm minimum.
    std::optional<double> ratedKilovolts;
    // A minimum resistance the user sets for assets no rule covers (MΩ).
    std::optional<double> minimumMegohms;
};

// The tester and cable the readings came from.
struct InstrumentInfo
{
    QString modelCode;
    QString version;
    QString cableSerial;
};

#endif // ASSETINFO_H
