/*
 * Decodes an icon resource into the Qt widget's window icon; without a resource, a widget or a
 * decodable image the icon stays as it was.
 */
#include "WindowIcon.h"

#include "core/Resources.h"
#include "ui/Wnd.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

void SetWindowIconResource(CWnd& wnd, UINT iconId)
{
    const Resources::ImageResource* icon = Resources::FindIcon(iconId);
    QImage image;
    if (icon && wnd.GetWidget() && image.loadFromData(icon->data, int(icon->size)))
        wnd.GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(image)));
}
