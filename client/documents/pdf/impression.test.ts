// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lancerImpression } from './impression';

const HTML = '<!doctype html><html><head><title>T</title></head><body><h1>Fiche &amp; co</h1></body></html>';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('lancerImpression hors pont mobile', () => {
  it('cadre invisible : page écrite, impression 180 ms plus tard, cadre retiré 3 s après', async () => {
    const r = await lancerImpression('', HTML, 'T', 'portrait');
    expect(r).toEqual({ ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." });
    const cadre = document.querySelector('iframe');
    expect(cadre).not.toBeNull();
    expect(cadre?.style.width).toBe('0px');
    expect(cadre?.style.visibility).toBe('hidden');
    expect(cadre?.contentDocument?.querySelector('h1')?.textContent).toBe('Fiche & co');
    const imprimer = vi.fn();
    cadre!.contentWindow!.print = imprimer;
    vi.advanceTimersByTime(179);
    expect(imprimer).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(imprimer).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(2999);
    expect(document.querySelector('iframe')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('si le cadre refuse d\'imprimer, la fenêtre entière imprime', async () => {
    const fenetre = vi.spyOn(window, 'print').mockImplementation(() => {});
    await lancerImpression('', HTML, 'T', 'landscape');
    document.querySelector('iframe')!.contentWindow!.print = () => {
      throw new Error('refus');
    };
    vi.advanceTimersByTime(180);
    expect(fenetre).toHaveBeenCalledOnce();
  });

  it('sans document dans le cadre : cadre retiré, fenêtre imprimée, « Fenêtre d\'impression ouverte. »', async () => {
    const fenetre = vi.spyOn(window, 'print').mockImplementation(() => {});
    vi.spyOn(HTMLIFrameElement.prototype, 'contentDocument', 'get').mockReturnValue(null);
    vi.spyOn(HTMLIFrameElement.prototype, 'contentWindow', 'get').mockReturnValue(null);
    const r = await lancerImpression('', HTML, 'T', 'portrait');
    expect(r).toEqual({ ok: true, message: "Fenêtre d'impression ouverte." });
    expect(fenetre).toHaveBeenCalledOnce();
    expect(document.querySelector('iframe')).toBeNull();
  });
});
