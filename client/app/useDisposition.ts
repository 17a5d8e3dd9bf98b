// Suit le profil téléphone et le clavier virtuel ; reflète l'un et l'autre en classes sur <html>.
import { useEffect, useState } from 'react';
import { clavierOuvert, profilTelephoneCourant } from '../coeur/socle/disposition';

export function useDisposition(): { telephone: boolean; largeur: number } {
  const [etat, setEtat] = useState(() => ({ telephone: profilTelephoneCourant(), largeur: window.innerWidth }));

  useEffect(() => {
    let image = 0;
    const evaluer = () => {
      cancelAnimationFrame(image);
      image = requestAnimationFrame(() => {
        const telephone = profilTelephoneCourant();
        document.documentElement.classList.toggle('kaloma-apk-phone', telephone);
        setEtat((avant) => (avant.telephone === telephone && avant.largeur === window.innerWidth ? avant : { telephone, largeur: window.innerWidth }));
      });
    };
    document.documentElement.classList.toggle('kaloma-apk-phone', profilTelephoneCourant());
    window.addEventListener('resize', evaluer);
    window.addEventListener('orientationchange', evaluer);
    return () => {
      cancelAnimationFrame(image);
      window.removeEventListener('resize', evaluer);
      window.removeEventListener('orientationchange', evaluer);
    };
  }, []);

  useEffect(() => {
    let minuteur = 0;
    const evaluer = () => {
      const actif = document.activeElement;
      const ouvert = clavierOuvert({
        largeurFenetre: window.innerWidth,
        hauteurFenetre: window.innerHeight,
        hauteurVisuelle: window.visualViewport?.height,
        focus: actif && actif !== document.body ? { balise: actif.tagName, type: (actif as HTMLInputElement).type } : undefined,
      });
      document.documentElement.classList.toggle('kaloma-kb-open', ouvert);
    };
    const apresSortie = () => {
      clearTimeout(minuteur);
      minuteur = window.setTimeout(evaluer, 40);
    };
    window.visualViewport?.addEventListener('resize', evaluer);
    window.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', apresSortie);
    return () => {
      clearTimeout(minuteur);
      window.visualViewport?.removeEventListener('resize', evaluer);
      window.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', apresSortie);
    };
  }, []);

  return etat;
}
