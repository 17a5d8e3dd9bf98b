// Sous X11 : la fenêtre de premier niveau dont _NET_WM_PID est celui du navigateur est activée
// (_NET_ACTIVE_WINDOW, comme le ferait la barre des tâches), ou levée s'il n'y a pas de gestionnaire de fenêtres.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include "systeme_navigateur.h"

namespace kaloma {

bool ramenerFenetreX11(pid_t pid);

namespace {

long pidDeFenetre(Display* affichage, Window fenetre, Atom atome_pid) {
    Atom type = None;
    int format = 0;
    unsigned long nombre = 0, reste = 0;
    unsigned char* donnees = nullptr;
    long pid = -1;
    if (XGetWindowProperty(affichage, fenetre, atome_pid, 0, 1, False, XA_CARDINAL, &type, &format, &nombre, &reste,
                           &donnees) == Success &&
        donnees != nullptr && nombre == 1 && format == 32) {
        pid = *reinterpret_cast<long*>(donnees);
    }
    if (donnees != nullptr) XFree(donnees);
    return pid;
}

// Fenêtre visible portant ce pid, en descendant l'arbre (le gestionnaire de fenêtres ajoute un cadre).
Window chercher(Display* affichage, Window racine, Atom atome_pid, pid_t pid, int profondeur) {
    Window parent = 0, racine_lue = 0;
    Window* enfants = nullptr;
    unsigned int nombre = 0;
    if (!XQueryTree(affichage, racine, &racine_lue, &parent, &enfants, &nombre)) return 0;
    Window trouvee = 0;
    for (unsigned int i = 0; i < nombre && trouvee == 0; ++i) {
        XWindowAttributes attributs;
        if (pidDeFenetre(affichage, enfants[i], atome_pid) == pid && XGetWindowAttributes(affichage, enfants[i], &attributs) &&
            attributs.map_state == IsViewable) {
            trouvee = enfants[i];
        } else if (profondeur > 0) {
            trouvee = chercher(affichage, enfants[i], atome_pid, pid, profondeur - 1);
        }
    }
    if (enfants != nullptr) XFree(enfants);
    return trouvee;
}

}  // namespace

bool ramenerFenetreX11(pid_t pid) {
    Display* affichage = XOpenDisplay(nullptr);
    if (affichage == nullptr) return false;
    const Window racine = DefaultRootWindow(affichage);
    const Window fenetre = chercher(affichage, racine, XInternAtom(affichage, "_NET_WM_PID", False), pid, 2);
    if (fenetre != 0) {
        XEvent evenement{};
        evenement.xclient.type = ClientMessage;
        evenement.xclient.window = fenetre;
        evenement.xclient.message_type = XInternAtom(affichage, "_NET_ACTIVE_WINDOW", False);
        evenement.xclient.format = 32;
        evenement.xclient.data.l[0] = 2;  // demande venue d'un outil de l'utilisateur
        evenement.xclient.data.l[1] = CurrentTime;
        XSendEvent(affichage, racine, False, SubstructureRedirectMask | SubstructureNotifyMask, &evenement);
        XMapRaised(affichage, fenetre);
        XFlush(affichage);
    }
    XCloseDisplay(affichage);
    return fenetre != 0;
}

}  // namespace kaloma
