// How a command's option struct takes each setting of the table and gives
// it back as the header's text.  The read settings the preparation and the
// call share are bound once, for both (readSettingFields).
#ifndef BRENVIK_COMMON_SETTING_FIELDS_H
#define BRENVIK_COMMON_SETTING_FIELDS_H

#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include "settings.h"
#include "values.h"

template <class Options>
struct SettingField {
    std::function<void(Options&, const GivenSetting&)> set;
    std::function<std::string(const Options&, const Setting&)> written;
};

template <class Options>
using SettingFields = std::map<std::string, SettingField<Options>>;

// A member of the struct, set from the checked value and written back
// losslessly: a zero or empty value as the setting's `unset` word.
template <class Options, class T>
SettingField<Options> field(T Options::*member)
{
    SettingField<Options> f;
    f.set = [member](Options& o, const GivenSetting& g) {
        if constexpr (std::is_same_v<T, bool>) o.*member = true;
        else if constexpr (std::is_same_v<T, std::string>) o.*member = g.word;
        else if constexpr (std::is_floating_point_v<T>) o.*member = static_cast<T>(g.real);
        else o.*member = static_cast<T>(g.whole);
    };
    f.written = [member](const Options& o, const Setting& s) -> std::string {
        const T& value = o.*member;
        if constexpr (std::is_same_v<T, bool>) return value ? "1" : "0";
        else {
            if (s.unset != nullptr && value == T{}) return s.unset;
            if constexpr (std::is_same_v<T, std::string>) return value;
            else if constexpr (std::is_floating_point_v<T>) return shortestNumber(value);
            else return std::to_string(value);
        }
    };
    return f;
}

// The read settings both commands take, into either's struct.
template <class Options>
SettingFields<Options> readSettingFields()
{
    return {{"genome", field(&Options::genome)},
            {"chrom_sizes", field(&Options::chrom_sizes)},
            {"format", field(&Options::format)},
            {"fragment_length", field(&Options::fragment_length)},
            {"window_size", field(&Options::window_size)},
            {"mappable", field(&Options::mappable)},
            {"blacklist", field(&Options::blacklist)},
            {"min_mapq", field(&Options::min_mapq)},
            {"threads", field(&Options::threads)},
            {"allow_beyond_contig", field(&Options::allow_beyond_contig)}};
}

// Every given setting into `o`, through the command's fields.
template <class Options>
void applySettings(Options& o, const GivenSettings& given, const SettingFields<Options>& fields)
{
    for (const GivenSetting& g : given.given) fields.at(g.setting->key).set(o, g);
}

#endif
