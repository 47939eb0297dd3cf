/*
 * Links documents and views both ways and ties a document's lifetime to its views. A document
 * lists its views without owning them, and each view points back to it; a template owns the
 * documents it makes. CreateNewFrame builds a frame with one view and attaches the view, and
 * InitialUpdateFrame then runs the first update. A view being destroyed detaches itself, and the
 * template drops the document once no view is left.
 */
#include "platform/ui/DocView.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "platform/ui/SystemIds.h"

using namespace Platform;

IMPLEMENT_DYNAMIC(CDocument, CObject)
IMPLEMENT_DYNAMIC(CView, CObject)

namespace {
std::vector<std::unique_ptr<CDocTemplate>>& Templates()
{
  static std::vector<std::unique_ptr<CDocTemplate>> templates;
  return templates;
}
} // namespace

CDocument::~CDocument()
{
  // Views belong to their frames and can outlive the document. With the pointer cleared, ~CView
  // finds null and leaves the dead document alone.
  for (CView* view : m_views)
    view->m_document = nullptr;
}

void CDocument::AddView(CView* view)
{
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
    m_views.push_back(view);
  view->m_document = this;
}

void CDocument::RemoveView(CView* view)
{
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  view->m_document = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
  // Runs over a copy, since an OnUpdate that adds or removes a view would invalidate iterators
  // into m_views. A view added meanwhile is not told.
  for (CView* view : std::vector<CView*>(m_views))
    if (view != sender)
      view->OnUpdate(sender, hint, hintObject);
}

CView::~CView()
{
  if (CDocument* document = m_document) {
    // Has to come before ViewClosed, which looks at the views that are left and may delete the
    // document. RemoveView clears m_document, hence the local copy.
    document->RemoveView(this);
    if (CDocTemplate* owner = document->GetDocTemplate())
      owner->ViewClosed(document);
  }
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
  Refresh();
}

CDocTemplate::CDocTemplate(const CRuntimeClass* viewClass, DocumentFactory makeDocument, ViewFactory makeView)
    : m_viewClass(viewClass), m_makeDocument(std::move(makeDocument)), m_makeView(std::move(makeView))
{
}

CDocTemplate::~CDocTemplate()
{
  // Views that outlive the template no longer belong to its documents.
  for (auto& document : m_documents)
    document->m_template = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
  std::unique_ptr<CDocument> document = m_makeDocument ? m_makeDocument() : nullptr;
  if (!document)
    return nullptr;
  document->m_template = this;
  m_documents.push_back(std::move(document));
  return m_documents.back().get();
}

wxFrame* CDocTemplate::CreateNewFrame(CDocument* document, wxWindow* owner)
{
  CView* view = m_makeView ? m_makeView() : nullptr;
  if (!view)
    return nullptr;
  auto* frame = new wxFrame(owner, wxID_ANY, wxString());
  if (!view->Create(frame, CreationId(AFX_IDW_PANE_FIRST))) {
    // No document is attached yet, so ~CView has nothing to detach.
    delete view;
    frame->Destroy();
    return nullptr;
  }
  view->SetId(AFX_IDW_PANE_FIRST);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view, 1, wxEXPAND);
  frame->SetSizer(sizer);
  if (document)
    document->AddView(view);
  return frame;
}

void CDocTemplate::InitialUpdateFrame(wxFrame* frame, CDocument*, bool makeVisible)
{
  // Looks at direct children only; a view nested in another window is not updated here.
  for (wxWindow* child : frame->GetChildren())
    if (auto* view = dynamic_cast<CView*>(child))
      view->OnInitialUpdate();
  if (makeVisible) {
    frame->Show();
    frame->Raise();
  }
}

void CDocTemplate::ViewClosed(CDocument* document)
{
  if (!document->GetViews().empty())
    return;
  // Erasing the owning pointer deletes the document, so callers must not use it afterwards.
  m_documents.erase(std::remove_if(m_documents.begin(), m_documents.end(),
                                   [document](const auto& owned) { return owned.get() == document; }),
                    m_documents.end());
}

void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
  if (docTemplate)
    Templates().push_back(std::move(docTemplate));
}

const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates()
{
  return Templates();
}

void FreeDocTemplates()
{
  // Each template takes its documents with it, and ~CDocument clears the pointers of views still
  // open.
  Templates().clear();
}
