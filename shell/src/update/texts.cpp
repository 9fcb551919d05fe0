/*
 * Builds the host's user-facing texts for updates in English or French, with the language chosen
 * once through the french flag. The caller supplies the product name, the versions, the error
 * texts and the download page, and these are spliced into the strings. is_french classifies a
 * language tag. Each UpdateTexts method returns one finished menu label, caption or dialog body,
 * and the update question ends with a shared footer that points to the window-menu setting.
 */
#include "update/texts.h"

namespace oru::shell {

// Setting bit 0x20 lower-cases the first two characters, so "FR", "Fr" and "fr" all match. A third
// character must be '-', '_', '.' or '@', so "fr-CA", "fr_FR.UTF-8" and "fr@euro" count as French
// while "fry" does not. A tag shorter than two characters is never French.
bool is_french(std::string_view tag) {
    if (tag.size() < 2) return false;
    char a = static_cast<char>(tag[0] | 0x20), b = static_cast<char>(tag[1] | 0x20);
    return a == 'f' && b == 'r' && (tag.size() == 2 || tag[2] == '-' || tag[2] == '_' || tag[2] == '.' || tag[2] == '@');
}

namespace {
// Appended after a blank line to the update question in the same language, so the user learns
// where automatic checks are switched.
std::string footer(bool fr) {
    return fr ? "La recherche des mises à jour se règle dans le menu de la fenêtre (clic droit sur la barre de titre)."
              : "Update checks are set in the window menu (right-click the title bar).";
}
}  // namespace

std::string UpdateTexts::menu_check_now() const {
    return french ? "Rechercher les mises à jour…" : "Check for updates…";
}
std::string UpdateTexts::menu_automatic() const {
    return french ? "Rechercher automatiquement les mises à jour" : "Check for updates automatically";
}
std::string UpdateTexts::caption() const { return app + (french ? " — mise à jour" : " — update"); }

// portable picks the closing sentence: a portable copy has its own file replaced and restarts,
// while an installed copy closes for the installer. For example, offered "1.3.0" and current
// "1.2.0" give "...is available: 1.3.0 (you have 1.2.0)." followed by that sentence and the
// footer.
std::string UpdateTexts::question(bool portable, const std::string& offered, const std::string& current) const {
    if (french) {
        return "Une nouvelle version de " + app + " est disponible : " + offered + " (vous avez la " + current + ").\n\n" +
               (portable ? "Remplacer ce fichier par la nouvelle version maintenant ? " + app + " redémarrera."
                         : "L'installer maintenant ? " + app + " se fermera puis redémarrera.") +
               "\n\n" + footer(true);
    }
    return "A new version of " + app + " is available: " + offered + " (you have " + current + ").\n\n" +
           (portable ? "Replace this file with the new version now? " + app + " will restart."
                     : "Install it now? " + app + " will close and restart.") +
           "\n\n" + footer(false);
}

std::string UpdateTexts::up_to_date(const std::string& current) const {
    return french ? app + " est à jour (version " + current + ")." : app + " is up to date (version " + current + ").";
}

std::string UpdateTexts::check_failed(const std::string& error) const {
    return french ? "La recherche des mises à jour a échoué :\n" + error : "The update check failed:\n" + error;
}

std::string UpdateTexts::install_failed(const std::string& error) const {
    return french ? "La mise à jour n'a pas pu être installée :\n" + error + "\n\n" + app + " reste dans sa version actuelle."
                  : "The update could not be installed:\n" + error + "\n\n" + app + " stays on its current version.";
}

// Shown when the portable executable could not be swapped; it quotes download_page so the user can
// still fetch the new version by hand.
std::string UpdateTexts::replacement_failed(const std::string& error) const {
    return french ? "La nouvelle version n'a pas pu remplacer ce fichier :\n" + error +
                        "\n\nElle reste téléchargeable sur " + download_page + "."
                  : "The new version could not replace this file:\n" + error + "\n\nIt can still be downloaded from " +
                        download_page + ".";
}

}  // namespace oru::shell
