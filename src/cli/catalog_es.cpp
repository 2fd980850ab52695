// The Spanish translation catalogue (see cli/lang.hpp for the format). Entries are
// separated by real tab characters; keep them when editing.

#include "cli/lang.hpp"

namespace ovik::cli {

extern const std::string_view kSpanishCatalog;
const std::string_view kSpanishCatalog = R"ovikcat(# Spanish translation catalogue of the Ovik command-line program.
# Origin: written for Ovik; the program's Spanish texts.
# Format: one entry per line, context TAB English source TAB translation; fields are literal.
# Command ids, typed keywords, technology and product names and user data stay untranslated.

# General interface texts
	  OK  	Aceptar
	*VARIES*	*VARIOS*
@plural	{n} object	{n} objeto|{n} objetos

# Command-line help
	Settings	Ajustes
	ovik-cli: headless Ovik	ovik-cli: Ovik sin interfaz gráfica
	Print a drawing's summary as JSON	Imprimir un resumen del dibujo como JSON
	Convert a drawing; OUT's extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Convertir un dibujo; la extensión de OUT elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Open drawings (or start a new one), run scripts and commands in order, save or export the result	Abrir dibujos (o empezar uno nuevo), ejecutar scripts y comandos en orden, guardar o exportar el resultado
	Print the command catalog as JSON	Imprimir el catálogo de comandos como JSON
	Run the MCP server on stdio: a headless drawing session, or a bridge to the running app	Ejecutar el servidor MCP en stdio: una sesión de dibujo sin interfaz gráfica, o un puente a la aplicación en ejecución
	Time the engine on a synthetic N-entity drawing (default 200000), or the canvas display-list build of a drawing, zoomed in step by step	Medir el motor con un dibujo sintético de N entidades (200000 por defecto), o la construcción de la lista de visualización de un dibujo, ampliado paso a paso
	Write a built-in sample drawing	Escribir un dibujo de ejemplo integrado
	Open each DXF/DWG, save it as DXF and DWG, reopen and compare; writes report.md and report.json	Abrir cada DXF/DWG, guardarlo como DXF y DWG, volver a abrirlo y comparar; escribe report.md y report.json
	The drawing to read (dxf, dwg, svg, svgz), or a PDF whose first page opens as editable vector content	El dibujo que se leerá (dxf, dwg, svg, svgz), o un PDF cuya primera página se abre como contenido vectorial editable
	One line of JSON instead of pretty-printed	Una sola línea de JSON en lugar de JSON con formato
	The file to write; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	El archivo que se escribirá; su extensión elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Allow an output that is an input file, replacing the original	Permitir una salida que sea un archivo de entrada, reemplazando el original
	Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit the image without distortion. A negative x0 needs the `=` form: --window=-10,0,10,5	Mostrar este rectángulo (unidades de dibujo, x0<x1, y0<y1), centrado y escalado para ajustarse a la imagen sin distorsión. Un x0 negativo necesita la forma con `=`: --window=-10,0,10,5
	What part of model space the image shows (case-insensitive)	Qué parte del espacio modelo muestra la imagen (sin distinguir mayúsculas)
	Drawings to open (dxf, dwg, svg, svgz), or PDFs (their first page)	Dibujos que se abrirán (dxf, dwg, svg, svgz), o PDF (su primera página)
	Open the built-in sample drawing	Abrir el dibujo de ejemplo integrado
	Start a new metric drawing	Empezar un dibujo métrico nuevo
	Command-line script text to run (`\n` separates lines)	Texto de script de línea de comandos que se ejecutará (`\n` separa las líneas)
	A script file (.scr) to run	Un archivo de script (.scr) que se ejecutará
	An engine command and its JSON parameters (default {}); see "--cmd chaining" in --help	Un comando del motor y sus parámetros JSON ({} por defecto); vea "--cmd chaining" en --help
	Save the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Guardar el dibujo en este archivo; su extensión elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Export the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Exportar el dibujo a este archivo; su extensión elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Only the commands whose id or label contains this text (case-insensitive)	Solo los comandos cuyo id o etiqueta contiene este texto (sin distinguir mayúsculas)
	Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)	Puente al canal de control de la aplicación (su puerto --control, p. ej. 127.0.0.1:7979)
	Reach the app at the first call instead of at startup, so the server can start before the app is open	Contactar con la aplicación en la primera llamada en lugar de al inicio, para que el servidor pueda arrancar antes de abrir la aplicación
	Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first (macOS)	Como --lazy, y una llamada que no encuentra nada en HOST:PORT abre antes la aplicación con ese puerto de control (macOS)
	The only folder the agent's commands may read from; reads are also allowed under the write root (headless only)	La única carpeta de la que pueden leer los comandos del agente; también se permite leer bajo la raíz de escritura (solo sin interfaz gráfica)
	The only folder the agent's commands may write to, never the folder itself (headless only)	La única carpeta en la que pueden escribir los comandos del agente, nunca la carpeta misma (solo sin interfaz gráfica)
	An entity count (clamped to 1-20000000), or a drawing to time	Un número de entidades (limitado a 1-20000000), o un dibujo que se medirá
	Which sample	Qué ejemplo
	A drawing, or a folder of them	Un dibujo, o una carpeta de dibujos
	Where the report goes (default: `report` beside the files)	Dónde va el informe (por defecto: `report` junto a los archivos)
	Keep the saved files, in `saved` under the report folder	Conservar los archivos guardados, en `saved` dentro de la carpeta del informe
	Save only in each file's own format	Guardar solo en el formato propio de cada archivo
	Don't count what each file holds (faster; no "read lost" column)	No contar lo que contiene cada archivo (más rápido; sin columna "read lost")
	Save in these versions too: comma-separated years (2000,2004,2007,2010,2013,2018) or `$ACADVER` codes (AC1015…AC1032); every DXF and DWG route is repeated for each	Guardar también en estas versiones: años separados por comas (2000,2004,2007,2010,2013,2018) o códigos `$ACADVER` (AC1015…AC1032); cada ruta DXF y DWG se repite para cada una
	Save in every version Ovik writes: 2000, 2004, 2007, 2010, 2013 and 2018	Guardar en todas las versiones que escribe Ovik: 2000, 2004, 2007, 2010, 2013 y 2018
	How far numbers may move and still count as equal	Cuánto pueden variar los números y seguir contando como iguales
	The settings folder; plotter configurations are in its `plotters` folder (default: the platform's settings folder). An empty value means no settings folder	La carpeta de ajustes; las configuraciones de trazadores están en su carpeta `plotters` (por defecto: la carpeta de ajustes de la plataforma). Un valor vacío significa que no hay carpeta de ajustes
	The font that replaces a missing one (FONTALT)	La fuente que reemplaza a una que falta (FONTALT)
	The fonts tried, in order, for characters a font lacks, comma-separated (FONTFALLBACK)	Las fuentes que se prueban, en orden, para los caracteres que le faltan a una fuente, separadas por comas (FONTFALLBACK)

# Command-line diagnostics
	the file name is not valid Unicode	el nombre de archivo no es Unicode válido
)ovikcat";

}  // namespace ovik::cli
