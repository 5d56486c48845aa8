#include "documents/dialogs/DlgCardiologicParams.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/ListBox.h"
#include "utilities/StringList.h"

BEGIN_MESSAGE_MAP(CDlgCardiologicParams, CDlgDisplayingParameters)
ON_CONTROL(LBN_SELCHANGE, IDC_CARDIOLOGIC_LIST, OnSelChange)
ON_COMMAND(IDC_CARDIOLOGIC_REMOVE_ALL, OnRemoveAll)
END_MESSAGE_MAP()

CDlgCardiologicParams::CDlgCardiologicParams(CWnd* parent)
    : CDlgDisplayingParameters(IDD_CARDIOLOGIC_PARAMS, IDC_CARDIOLOGIC_LIST, parent)
{
}

void CDlgCardiologicParams::AddItems(CListBox& list)
{
    for (int wave = 0; wave < ECG_WAVE_COUNT; ++wave)
        for (int lead = 0; lead < ECG_LEAD_COUNT; ++lead)
            list.AddString(LoadListItem(IDS_ECG_WAVES, wave) + " " + LoadListItem(IDS_ECG_LEADS, lead));
    m_nMinCount = 0;
    m_nMaxCount = kMaxSelected;
}

void CDlgCardiologicParams::OnRemoveAll()
{
    // The selection string is rewritten from the list on OK; until then it stays the caller's,
    // so that Cancel hands back what was given.
    if (CListBox* list = List())
        list->SetSel(-1, FALSE);
    m_nSelCount = 0;
}
