/*
 * The console view keeps its check marks in an array seeded from kMainMenuItems, since there are
 * no menu actions to hold them.
 */
#include "HeadlessView.h"

#include "Catalogue.h"
#include "window/MainMenuLayout.h"

namespace tapemill {

HeadlessView::HeadlessView(MainState& state, Power& power, const Clock& clock, std::ostream& out, bool terminal,
                           ProcessExit exitProcess)
    : m_trayHost(clock, out, terminal), m_core(m_trayHost, state, power, std::move(exitProcess))
{
    for (std::size_t i = 0; i < kMainMenuItems.size(); ++i)
        m_checked[i] = kMainMenuItems[i].checked;
}

void HeadlessView::SetMainCaptions()
{
    m_core.display().setCaption(GetRcString(MessageId::Title));
}

bool HeadlessView::isMenuChecked(MenuEntry entry) const
{
    // The index is the MenuEntry's value, which follows the order of kMainMenuItems.
    return m_checked[static_cast<std::size_t>(entry)];
}

void HeadlessView::setMenuChecked(MenuEntry entry, bool checked)
{
    m_checked[static_cast<std::size_t>(entry)] = checked;
}

} // namespace tapemill
