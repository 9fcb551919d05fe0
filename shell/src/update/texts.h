#pragma once
// The host's own texts: the two window-menu items and the update dialogs, in English or French
// after the user's interface language (not the page's).
#include <string>
#include <string_view>

namespace oru::shell {

inline constexpr int kMenuCheckNow = 0x1E10;
inline constexpr int kMenuAutomatic = 0x1E20;

// French when the language tag's primary language is "fr".
bool is_french(std::string_view language_tag);

struct UpdateTexts {
    bool french = false;
    std::string app;            // the product name
    std::string download_page;  // quoted by the replacement-failed dialog

    std::string menu_check_now() const;
    std::string menu_automatic() const;
    std::string caption() const;
    std::string question(bool portable, const std::string& offered, const std::string& current) const;
    std::string up_to_date(const std::string& current) const;
    std::string check_failed(const std::string& error) const;
    std::string install_failed(const std::string& error) const;
    std::string replacement_failed(const std::string& error) const;
};

}  // namespace oru::shell
