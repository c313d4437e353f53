#include "engine/model/UrbaPlistWriter.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kMaxDepth = 4096;

struct Failed {};

// Appends the text with XML escapes, leaving out what XML 1.0 cannot hold.
void appendEscaped(std::string& out, const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += static_cast<char>(c);
            continue;
        }
        // A UTF-8 sequence: kept only when well formed and a character XML allows.
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        if (len == 0 || i + len > n) {
            ++i;
            continue;
        }
        std::uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        const bool excluded = (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
        if (!ok || overlong || excluded) {
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
}

void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

void writeXml(std::string& out, const QRVNObjectRef& value, int depth)
{
    if (depth > kMaxDepth || !value)
        throw Failed{};
    if (auto dict = qrvn_cast<QRVNDictionary>(value)) {
        indent(out, depth);
        if (dict->count() == 0) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (const auto& [key, item] : dict->entries()) {
            indent(out, depth + 1);
            out += "<key>";
            appendEscaped(out, key);
            out += "</key>\n";
            writeXml(out, item, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
    } else if (auto array = qrvn_cast<QRVNArray>(value)) {
        indent(out, depth);
        if (array->count() == 0) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& item : array->items())
            writeXml(out, item, depth + 1);
        indent(out, depth);
        out += "</array>\n";
    } else if (auto text = qrvn_cast<QRVNString>(value)) {
        indent(out, depth);
        out += "<string>";
        appendEscaped(out, text->value());
        out += "</string>\n";
    } else if (auto number = qrvn_cast<QRVNNumber>(value)) {
        indent(out, depth);
        switch (number->kind()) {
        case QRVNNumber::Kind::Boolean: out += number->boolValue() ? "<true/>\n" : "<false/>\n"; break;
        case QRVNNumber::Kind::Integer: out += "<integer>" + std::to_string(number->int64Value()) + "</integer>\n"; break;
        case QRVNNumber::Kind::Real: out += "<real>" + UrbaPlistWriter::formatReal(number->doubleValue()) + "</real>\n"; break;
        }
    } else if (auto date = qrvn_cast<QRVNDate>(value)) {
        indent(out, depth);
        out += "<date>" + UrbaPlistWriter::formatDate(date->secondsSinceReferenceDate()) + "</date>\n";
    } else if (auto data = qrvn_cast<QRVNData>(value)) {
        indent(out, depth);
        out += "<data>\n";
        const std::string encoded = UrbaPlistWriter::base64(data->bytes());
        const int width = std::max(4, (76 - 8 * depth) / 4 * 4);
        for (std::size_t at = 0; at < encoded.size(); at += static_cast<std::size_t>(width)) {
            indent(out, depth);
            out.append(encoded, at, static_cast<std::size_t>(width));
            out += '\n';
        }
        indent(out, depth);
        out += "</data>\n";
    } else {
        throw Failed{};
    }
}

struct PlistDeleter {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Text for libplist: NUL characters are left out, as in the XML form.
std::string withoutNul(const std::string& text)
{
    std::string out = text;
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

PlistPtr toPlist(const QRVNObjectRef& value, int depth)
{
    if (depth > kMaxDepth || !value)
        throw Failed{};
    if (auto dict = qrvn_cast<QRVNDictionary>(value)) {
        PlistPtr node(plist_new_dict());
        for (const auto& [key, item] : dict->entries())
            plist_dict_set_item(node.get(), withoutNul(key).c_str(), toPlist(item, depth + 1).release());
        return node;
    }
    if (auto array = qrvn_cast<QRVNArray>(value)) {
        PlistPtr node(plist_new_array());
        for (const auto& item : array->items())
            plist_array_append_item(node.get(), toPlist(item, depth + 1).release());
        return node;
    }
    if (auto text = qrvn_cast<QRVNString>(value))
        return PlistPtr(plist_new_string(withoutNul(text->value()).c_str()));
    if (auto number = qrvn_cast<QRVNNumber>(value)) {
        switch (number->kind()) {
        case QRVNNumber::Kind::Boolean: return PlistPtr(plist_new_bool(number->boolValue() ? 1 : 0));
        case QRVNNumber::Kind::Integer: return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(number->int64Value())));
        case QRVNNumber::Kind::Real: return PlistPtr(plist_new_real(number->doubleValue()));
        }
    }
    if (auto date = qrvn_cast<QRVNDate>(value)) {
        const double s = date->secondsSinceReferenceDate();
        const double whole = std::floor(s);
        const double limit = 2147483647.0;
        if (!(whole >= -limit && whole <= limit))
            throw Failed{};
        return PlistPtr(plist_new_date(static_cast<std::int32_t>(whole), static_cast<std::int32_t>((s - whole) * 1e6)));
    }
    if (auto data = qrvn_cast<QRVNData>(value))
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(data->bytes().data()), data->bytes().size()));
    throw Failed{};
}

nlohmann::ordered_json toJson(const QRVNObjectRef& value, int depth)
{
    if (depth > kMaxDepth || !value)
        throw Failed{};
    if (auto dict = qrvn_cast<QRVNDictionary>(value)) {
        nlohmann::ordered_json node = nlohmann::ordered_json::object();
        for (const auto& [key, item] : dict->entries())
            node.push_back({key, toJson(item, depth + 1)});
        return node;
    }
    if (auto array = qrvn_cast<QRVNArray>(value)) {
        nlohmann::ordered_json node = nlohmann::ordered_json::array();
        for (const auto& item : array->items())
            node.push_back(toJson(item, depth + 1));
        return node;
    }
    if (auto text = qrvn_cast<QRVNString>(value))
        return text->value();
    if (auto number = qrvn_cast<QRVNNumber>(value)) {
        switch (number->kind()) {
        case QRVNNumber::Kind::Boolean: return number->boolValue();
        case QRVNNumber::Kind::Integer: return number->int64Value();
        case QRVNNumber::Kind::Real: return number->doubleValue();
        }
    }
    if (QRVNNull::isNull(value))
        return nullptr;
    throw Failed{};
}
} // namespace

std::string UrbaPlistWriter::base64(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string UrbaPlistWriter::formatReal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    if (value == 0.0)
        return "0.0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string UrbaPlistWriter::formatDate(double secondsSinceReferenceDate)
{
    double unix = std::floor(secondsSinceReferenceDate) + QRVNDate::kReferenceDateUnixSeconds;
    // Years 0001 to 9999 only; the XML form has four digits for the year.
    unix = std::fmax(-62135596800.0, std::fmin(253402300799.0, std::isfinite(unix) ? unix : 0.0));
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return buffer;
}

std::optional<std::vector<std::uint8_t>> UrbaPlistWriter::xml(const QRVNObjectRef& tree)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    try {
        writeXml(out, tree, 0);
    } catch (const Failed&) {
        return std::nullopt;
    }
    out += "</plist>\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

std::optional<std::vector<std::uint8_t>> UrbaPlistWriter::binary(const QRVNObjectRef& tree)
{
    PlistPtr root;
    try {
        root = toPlist(tree, 0);
    } catch (const Failed&) {
        return std::nullopt;
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::vector<std::uint8_t> out(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return out;
}

std::optional<std::vector<std::uint8_t>> UrbaPlistWriter::json(const QRVNObjectRef& tree)
{
    try {
        const std::string text = toJson(tree, 0).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    } catch (const Failed&) {
        return std::nullopt;
    }
}
