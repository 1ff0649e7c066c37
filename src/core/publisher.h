#pragma once
// Who publishes the program, as the disclaimer, the about box and the update notice name them.

namespace gx {

inline constexpr const char* kPublisherName = "Grossup Software";
inline constexpr const char* kPublisherWebAddress = "www.grossupsoftware.co.za";
inline constexpr const char* kPublisherHelpLine = "012 345 6789";
inline constexpr const char* kPublisherPostalAddress = "PO Box 1234, Lynnwood Ridge, 0040";
inline constexpr const char* kPublisherEmail = "support@grossupsoftware.co.za";

// Where the program looks for the published version and the video lectures, unless the
// start-up store's ProgramSettings say otherwise. No update server by default: a copy checks
// for updates only once somebody has told it where to look.
inline constexpr const char* kDefaultUpdateServer = "";
inline constexpr const char* kDefaultVideoLecturesServer = "https://www.grossupsoftware.co.za";
inline constexpr const char* kUpdateFilePath = "/dev/textfiles/gx2025.txt";
inline constexpr const char* kVideoLecturesPath = "/gx2022-video-lectures/";
// Desktop calculators tried in turn by "&MS-Calculator"; the first that starts is used.
inline constexpr const char* kDefaultCalculatorPrograms =
    "gnome-calculator;kcalc;galculator;qalculate-gtk;mate-calc;xcalc";

} // namespace gx
