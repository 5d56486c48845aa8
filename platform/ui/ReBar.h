// CReBar: a bar that holds other bars (tool bars) one below the other. Its height is that of the
// bars shown in it, so hiding a tool bar in the rebar gives its room to the others.
#pragma once

#include "ui/ControlBar.h"

#include <vector>

constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080, RBBS_FIXEDBMP = 0x0020;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
    DECLARE_MESSAGE_MAP()
public:
    CReBar() = default;

    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR_ID);
    // Moves the bar into the rebar as its next band.
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, void* pbmp = nullptr, DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return int(m_bands.size()); }

    int CalcHeight() const override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

    static constexpr UINT AFX_IDW_REBAR_ID = 0xE804;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void LayoutBands();
    static int BandHeight(HWND band);

private:
    std::vector<HWND> m_bands;
};
