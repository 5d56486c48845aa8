#include "views/ViewChartCO.h"

#include "../../resources/Vamber/resource.h"

IMPLEMENT_DYNCREATE(CViewChartCO, CViewChartOnLine)

BEGIN_MESSAGE_MAP(CViewChartCO, CViewChartOnLine)
    // The channel is fixed and the chart has no events of its own.
    ON_COMMAND(ID_CHART_PARAMETERS, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_PARAMETERS, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_SHOW_EVENTS, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_SHOW_EVENTS, OnUpdateDisabled)
END_MESSAGE_MAP()

void CViewChartCO::ParseParams()
{
    // A stored string shorter than the four channels would otherwise leave FCO2 out.
    while (m_strChannels.GetLength() < ChannelCount)
        m_strChannels += '0';
    for (int c = 0; c < m_strChannels.GetLength(); ++c)
        m_strChannels.SetAt(c, c == FCO2 ? '1' : '0');
    CViewChartOnLine::ParseParams();
}
