import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { avertissementsDates, estObligatoire, evaluerCalcules } from '../../champs';
import { agencementFormulaire, agencementMobile } from '../agencement';
import { sauvegarderFiche } from '../../espace/donnees/ecriture';
import type { Fiche } from '../../espace/liste/types';
import type { ContexteModule } from '../../espace/types';
import { ChampSaisie } from './ChampSaisie';
import { DialogueQuitter } from './DialogueQuitter';
import {
  cleBrouillonModule,
  cleCopieModification,
  ecrireBrouillonNouvelle,
  ecrireCopieModification,
  effacerBrouillon,
  lireBrouillonNouvelle,
  lireCopieModification,
  questionBrouillon,
} from './brouillon';
import { chargerFichesLiees, datesLiees, moduleLuPar, proposerNaissance, type Proposition } from './fichesLiees';
import { erreursFormulaire, valeursEdition, valeursNouvelleFiche, type Valeurs } from './valeurs';
import './formulaire.css';

export interface PoigneeFormulaire {
  /** Ferme la fenêtre « Modifications non enregistrées » si elle est ouverte. */
  fermerDialogue(): boolean;
  /** Quitter : demande d'abord quand des modifications ne sont pas enregistrées. */
  quitter(): void;
}

interface Proprietes {
  ctx: ContexteModule;
  fiche: Fiche | null;
  devise: string;
  peutEcrire: boolean;
  surSale(sale: boolean): void;
  surMessage(message: string): void;
  surEnregistre(record: Fiche | undefined, message: string): void;
  surQuitter(): void;
  surEntrainement(): void;
}

export const Formulaire = forwardRef<PoigneeFormulaire, Proprietes>(function Formulaire(p, ref) {
  const { module, formation } = p.ctx;
  const edition = p.fiche !== null;
  const compteCollaborateur = p.ctx.collaborateur ? p.ctx.utilisateur || '-' : undefined;
  const cleBrouillon = cleBrouillonModule(module.id, formation, compteCollaborateur);
  // Brouillon d'une nouvelle fiche (après « Abandonner », un verrouillage…) : peut-être celui d'une autre patiente,
  // il n'est jamais repris sans la question ; d'ici là le formulaire est celui d'une première fiche.
  const [brouillonPropose, setBrouillonPropose] = useState(() => (p.fiche ? null : lireBrouillonNouvelle(cleBrouillon)));
  const [valeurs, setValeurs] = useState<Valeurs>(() => (p.fiche ? valeursEdition(module, p.fiche) : valeursNouvelleFiche(module, null)));
  // Champs déjà changés par la personne : un statut de travail proposé n'est plus signalé une fois choisi.
  const [touches, setTouches] = useState<ReadonlySet<string>>(() => new Set());
  // Fiches du module lié (naissance d'un examen, dossier de la mère d'une naissance) ; null tant qu'elles sont lues.
  const [liees, setLiees] = useState<readonly Record<string, unknown>[] | null>(null);
  const proposition = useRef<Proposition | null>(null);
  const versionOuverture = useRef(p.fiche ? Number(p.fiche.version_enregistrement) || 1 : undefined);
  const cleCopie = p.fiche ? cleCopieModification(module.id, formation, String(p.fiche.id), compteCollaborateur) : null;
  // Saisie d'une modification laissée sans enregistrement (verrouillage…) : proposée, jamais imposée.
  const [copieProposee, setCopieProposee] = useState(() => (cleCopie ? lireCopieModification(cleCopie) : null));
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [sale, setSale] = useState(false);
  const [dialogue, setDialogue] = useState(false);
  const [enCours, setEnCours] = useState(false);

  const lignes = useMemo(() => agencementFormulaire(module.champs), [module]);
  const colonnesMobile = useMemo(() => agencementMobile(module.champs, p.devise), [module, p.devise]);
  const avertissements = useMemo(
    () => avertissementsDates(module, valeurs, undefined, datesLiees(module.id, valeurs, liees ?? [])),
    [module, valeurs, liees],
  );

  useEffect(() => {
    if (!moduleLuPar(module.id)) return;
    let vivant = true;
    chargerFichesLiees(p.ctx).then(
      (fiches) => vivant && setLiees(fiches),
      // Base illisible : le formulaire reste utilisable, sans proposition ni contrôle lié.
      () => vivant && setLiees([]),
    );
    return () => {
      vivant = false;
    };
    // Lues une fois à l'ouverture du formulaire.
  }, []);

  /** Date de naissance de l'enfant proposée d'après la naissance liée (examen d'enfant seulement). */
  const avecProposition = (v: Valeurs, fiches = liees): Valeurs => {
    if (!fiches || !module.champs.some((c) => c.cle === 'date_naissance_enfant')) return v;
    const r = proposerNaissance(v, fiches, proposition.current);
    proposition.current = r.proposition;
    return r.valeurs;
  };

  // Fiches liées arrivées : une nouvelle fiche dont le lien est déjà rempli reçoit sa proposition. Une fiche
  // existante n'est pas changée à l'ouverture ; elle le sera si son lien est modifié.
  useEffect(() => {
    if (liees && !edition) setValeurs((v) => avecProposition(v, liees));
  }, [liees]);

  const marquerSale = (etat: boolean) => {
    setSale(etat);
    p.surSale(etat);
  };

  const changer = (cle: string, valeur: unknown) => {
    let nouvelles = evaluerCalcules(module, { ...valeurs, [cle]: valeur });
    if (cle === 'identifiant_nourrisson' || cle === 'date_prelevement') nouvelles = avecProposition(nouvelles);
    setValeurs(nouvelles);
    if (!touches.has(cle)) setTouches(new Set(touches).add(cle));
    if (erreurs[cle]) setErreurs(({ [cle]: _retiree, ...reste }) => reste);
    // Annoncé à chaque frappe : si le shell a effacé son drapeau, la garde se réarme.
    marquerSale(true);
    if (!edition) ecrireBrouillonNouvelle(cleBrouillon, nouvelles);
    else if (cleCopie) {
      ecrireCopieModification(cleCopie, { version: versionOuverture.current ?? 1, valeurs: nouvelles });
      setCopieProposee(null);
    }
  };

  const reprendreBrouillon = () => {
    if (!brouillonPropose) return;
    proposition.current = null;
    setValeurs(avecProposition(valeursNouvelleFiche(module, brouillonPropose.valeurs)));
    setBrouillonPropose(null);
  };

  const oublierCopie = () => {
    if (cleCopie) effacerBrouillon(cleCopie);
    setCopieProposee(null);
  };

  const reprendreCopie = () => {
    if (!copieProposee || !p.fiche) return;
    setValeurs(evaluerCalcules(module, { ...copieProposee.valeurs, id: p.fiche.id }));
    setCopieProposee(null);
    marquerSale(true);
  };

  const quitterSansEnregistrer = () => {
    // Une copie encore proposée (ni reprise ni ignorée) reste pour la prochaine ouverture.
    if (!copieProposee) oublierCopie();
    setDialogue(false);
    marquerSale(false);
    p.surQuitter();
  };

  const enregistrer = async () => {
    if (enCours) return;
    if (!p.peutEcrire) {
      p.surMessage('Rôle Lecteur : enregistrement refusé (lecture seule).');
      return;
    }
    const courantes = evaluerCalcules(module, valeurs);
    const trouvees = erreursFormulaire(module, courantes);
    if (Object.keys(trouvees).length > 0) {
      setErreurs(trouvees);
      setDialogue(false);
      return;
    }
    setErreurs({});
    const aSauver: Valeurs = { ...courantes, est_exemple: false };
    if (edition) aSauver.id = p.fiche?.id;
    else delete aSauver.id;
    setEnCours(true);
    const r = await sauvegarderFiche(p.ctx, aSauver, versionOuverture.current);
    setEnCours(false);
    if (!r.ok) {
      p.surMessage(r.message || 'Enregistrement non appliqué.');
      setDialogue(false);
      if (r.conflit) quitterSansEnregistrer();
      return;
    }
    if (!edition) effacerBrouillon(cleBrouillon);
    oublierCopie();
    setDialogue(false);
    marquerSale(false);
    p.surEnregistre(r.record, r.message || (edition ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.'));
  };

  const quitter = () => {
    if (sale) setDialogue(true);
    else quitterSansEnregistrer();
  };

  /** Indication sous un champ : statut de travail posé d'office, date reprise d'une fiche liée. */
  const noteChamp = (cle: string): string | undefined => {
    const champ = module.champs.find((c) => c.cle === cle);
    if (!edition && champ?.type === 'statut' && !champ.sansDefaut && !touches.has(cle) && valeurs[cle] === champ.options?.[0]) {
      return 'Statut de travail proposé : à vérifier';
    }
    const proposee = proposition.current;
    if (cle === 'date_naissance_enfant' && proposee && valeurs[cle] === proposee.valeur) {
      return `Reprise de l'accouchement lié ${proposee.source} : à vérifier`;
    }
    return undefined;
  };

  useImperativeHandle(ref, () => ({
    fermerDialogue: () => {
      if (!dialogue) return false;
      setDialogue(false);
      return true;
    },
    quitter,
  }));

  return (
    <form
      className="kaloma-card kaloma-formulaire"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        void enregistrer();
      }}
    >
      <div className="kaloma-formulaire-entete">
        <h3>{`${edition ? 'Modifier' : 'Enregistrer'} — ${module.objetCentral}`}</h3>
        {!edition && !formation && (
          <button type="button" className="kaloma-btn" onClick={p.surEntrainement}>
            S'entraîner sur ce formulaire
          </button>
        )}
      </div>
      {copieProposee && (
        <div className="kaloma-formulaire-copie" role="status">
          <span>
            {copieProposee.version === versionOuverture.current
              ? 'Une saisie non enregistrée de cette fiche a été conservée (session verrouillée ou formulaire fermé).'
              : 'Une saisie non enregistrée de cette fiche a été conservée, mais la fiche a changé depuis : vérifiez avant de la reprendre.'}
          </span>
          <button type="button" className="kaloma-btn primaire" onClick={reprendreCopie}>
            Reprendre la saisie
          </button>
          <button type="button" className="kaloma-btn" onClick={oublierCopie}>
            Ignorer
          </button>
        </div>
      )}
      {brouillonPropose ? (
        <div className="kaloma-formulaire-copie" role="group" aria-labelledby="question-brouillon">
          <span id="question-brouillon">{questionBrouillon(brouillonPropose.le)}</span>
          <button type="button" className="kaloma-btn primaire" onClick={reprendreBrouillon}>
            Reprendre
          </button>
          {/* Le brouillon reste conservé jusqu'à la première frappe dans le formulaire vide. */}
          <button type="button" className="kaloma-btn" onClick={() => setBrouillonPropose(null)}>
            Nouveau formulaire vide
          </button>
        </div>
      ) : (
        <div className="kaloma-grille-formulaire" data-agencement-adaptatif="1">
          {module.champs.map((champ) => (
            <ChampSaisie
              key={champ.cle}
              champ={champ}
              valeur={valeurs[champ.cle]}
              erreur={erreurs[champ.cle]}
              obligatoire={estObligatoire(champ, valeurs)}
              avertissement={avertissements[champ.cle]}
              note={noteChamp(champ.cle)}
              devise={p.devise}
              agencement={lignes[champ.cle]}
              colonneMobile={colonnesMobile[champ.cle] ?? 'full'}
              changer={changer}
            />
          ))}
        </div>
      )}
      <div className="kaloma-formulaire-actions">
        <button type="button" className="kaloma-btn" onClick={quitter}>
          Annuler
        </button>
        {!brouillonPropose && (
          <button type="submit" className="kaloma-btn primaire" disabled={enCours}>
            {edition ? 'Mettre à jour' : 'Enregistrer'}
          </button>
        )}
      </div>
      {dialogue && (
        <DialogueQuitter
          enCours={enCours}
          continuer={() => setDialogue(false)}
          abandonner={quitterSansEnregistrer}
          enregistrer={() => void enregistrer()}
        />
      )}
    </form>
  );
});
